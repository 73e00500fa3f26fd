import { describe, expect, it } from 'vitest';
import { deidentifyText, reidentifyText } from './index.ts';

const none = { participants: [], redactNicknames: true };
const run = (text: string) => deidentifyText(text, none).text;

describe('dates with month names and weekdays, in four languages', () => {
  it.each([
    ['née le 3 mai 1931, vue le lundi 5 février', 'née le [DATE_1], vue le [DATE_2]'],
    ['DOB 7 Sep 1988; seen Friday 9 May', 'DOB [DATE_1]; seen [DATE_2]'],
    ['geb. 12. Januar 2023, seit Mittwoch, 7. Februar', 'geb. [DATE_1], seit [DATE_2]'],
    ['nacida el 21 de octubre de 1945, ingresó el lunes 4 de marzo de 2024', 'nacida el [DATE_1], ingresó el [DATE_2]'],
    ['on May 9, 2024 and in March 2024', 'on [DATE_1] and in [DATE_2]'],
    ['hospitalisé du 2 au 9 mars 2024', 'hospitalisé du [DATE_1]'],
    ['stent el 2023/11/02. Fäden ex am 25.04.', 'stent el [DATE_1]. Fäden ex am [DATE_2]'],
    // The full stop of an abbreviation goes with it; the one ending a sentence stays.
    ['DOB 7 Sep. 1988, intervenida el 8 de junio. Enoxaparina', 'DOB [DATE_1], intervenida el [DATE_2]. Enoxaparina'],
  ])('%s', (text, out) => expect(run(text)).toBe(out));

  it.each([
    ['She may be discharged, in March maybe', 'a month alone, or "may" the verb'],
    ['LDL 4.1. Started atorvastatin', 'a value with a full stop is no day and month'],
    ['Kiné le mardi, revoir dimanche', 'a weekday alone'],
  ])('%s stays: %s', (text) => expect(run(text)).toBe(text));
});

describe('places', () => {
  it.each([
    ['lives at Flat 3, 48 Holloway Road, London N7 8JL', 'lives at [ADDRESS_1], [POSTCODE_1]'],
    ['wohnhaft Lindenstraße 14, 50674 Köln', 'wohnhaft [ADDRESS_1], [POSTCODE_1]'],
    ['demeurant 12 rue des Lilas, 69003 Lyon', 'demeurant [ADDRESS_1], [POSTCODE_1]'],
    ['domicilio en C/ Mayor 23, 3º B, 28013 Madrid', 'domicilio en [ADDRESS_1], [POSTCODE_1]'],
    ['Echo at Norfolk and Norwich University Hospital on Monday', 'Echo at [FACILITY_1] on Monday'],
    ['im St. Elisabeth-Krankenhaus Köln und im Pflegeheim Haus Sonnenblick', 'im [FACILITY_1] und im [FACILITY_2]'],
    ["vit en EHPAD Les Glycines, suivi à l'Hôpital de la Croix-Rousse", "vit en [FACILITY_1], suivi à l'[FACILITY_2]"],
    ['rehabilitación en Hospital Virgen del Rocío.', 'rehabilitación en [FACILITY_1].'],
  ])('%s', (text, out) => expect(run(text)).toBe(out));

  it.each([
    'The hospital number is on the letter; Hospital stay was short.',
    'Vitamin D 20000 IE weekly and 25000 Units monthly',
    'Zimmer 12, Bett 2',
  ])('%s stays', (text) => expect(run(text)).toBe(text));
});

describe('identifiers, phones, addresses of the net and ages', () => {
  it.each([
    ['NHS no. 485 777 3456, MRN K4471982', 'NHS no. [ID_1], MRN [ID_2]'],
    ['DNI 87654321X, afiliación B987654321', 'DNI [ID_1], afiliación [ID_2]'],
    ['NIR 2 31 05 69 123 456 78; KVNR A123456780', 'NIR [ID_1]; KVNR [ID_2]'],
    ['hospital number RDE-2284719, Dossier n° HCL-556201', 'hospital number [ID_1], Dossier n° [ID_2]'],
    ['Tel. +32 3 221 45 67 oder 0171/2345678 oder 0941 / 58 22 91', 'Tel. [PHONE_1] oder [PHONE_2] oder [PHONE_3]'],
    ['rappeler au 01 45 22 19 00.', 'rappeler au [PHONE_1].'],
    ['see https://physio.example.org/ref/8812, www.bp.example.com/p/x.', 'see [URL_1], [URL_2].'],
    ['uploads from 192.168.14.27 and fe80::1ff:fe23:4567:890a', 'uploads from [IP_1] and [IP_2]'],
    ['a 93-year-old, aged 101, Il a 92 ans, 94F', 'a [AGE_1]-year-old, aged [AGE_4], Il a [AGE_2] ans, [AGE_3]F'],
  ])('%s', (text, out) => expect(run(text)).toBe(out));

  it.each([
    ['bisoprolol 2.5/5/10 mg, gliclazida 30/60/90 mg', 'a dose series is no date'],
    ['cholecalciferol 50000 UI, Vitamin D 20000 IE', 'a dose with its unit is no number'],
    ['Glucemias 145 180 210 165 mg/dL; glucose 5.4 6.1 7.8 9.2 6.6 mmol/L', 'a row of readings is no phone'],
    ['BP 128/76, 1-0-1, Hb 9,8 g/dl, 84F, walked 90 m', 'values, a dosing scheme, an age under 90, a distance'],
    ['HbA1c 71 mmol/mol, FEV1 62%', 'lab names with a digit'],
  ])('%s stays: %s', (text) => expect(run(text)).toBe(text));

  it('a nickname inside an e-mail address goes with the address, and the address comes back whole', () => {
    const result = deidentifyText('write to shiv.oreilly@example.ie, Shiv', { participants: [{ canonicalName: "Siobhán O'Reilly", nickname: 'Shiv' }], redactNicknames: true });
    expect(result.text).toBe('write to [EMAIL_1], [PERSON_1]');
    expect(result.redactions[0]).toEqual({ kind: 'email', original: 'shiv.oreilly@example.ie', placeholder: '[EMAIL_1]' });
    expect(reidentifyText('Reply to [EMAIL_1]', result.redactions)).toBe('Reply to shiv.oreilly@example.ie');
  });

  it('a phone number ending in a two-digit group keeps none of its digits in clear', () => {
    const result = deidentifyText('01 45 22 19 00 / 06.45.87.21.09', none);
    expect(result.text).toBe('[PHONE_1] / [PHONE_2]');
    expect(result.redactions.map((r) => r.original)).toEqual(['01 45 22 19 00', '06.45.87.21.09']);
  });

  it('an age right after a name goes', () => {
    const result = deidentifyText('Zofia Kowalczyk (Kowalczyk, 91) is on apixaban', { participants: [{ canonicalName: 'Zofia Kowałczyk' }], redactNicknames: true });
    expect(result.text).toBe('[PERSON_1] ([PERSON_1], [AGE_1]) is on apixaban');
  });

  it('every new kind comes back in the reply', () => {
    const text = 'At 9 Orchard Court, Bath BA2 4HT (St Luke\'s Hospital), aged 93, see www.x.example.org from 10.0.42.17';
    const result = deidentifyText(text, none);
    expect(result.text).toBe('At [ADDRESS_1], [POSTCODE_1] ([FACILITY_1]), aged [AGE_1], see [URL_1] from [IP_1]');
    expect(reidentifyText(result.text, result.redactions)).toBe(text);
  });
});
