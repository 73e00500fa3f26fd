// Where a patient lives and is cared for: street addresses, postcodes with their towns, and the
// names of hospitals, practices, pharmacies and care homes.
import { fold } from './fold.ts';
import { NOT_NAMES, UNITS } from './lexicon.ts';
import { claim, maskedText, type Scan } from './scan.ts';

// A capitalised word, hyphenated parts and a possessive included ("Croix-Rousse", "Luke's").
const CW = "(?:\\p{Lu}[\\p{Ll}\\p{M}]*(?:['’]\\p{Ll}+)?(?:[-‑]\\p{Lu}?[\\p{Ll}\\p{M}]+)*)";
const SP = '[ \\t\\u00a0]+';
const END = '(?![\\p{L}\\p{Nd}])';
// Not inside a word, nor after a hyphen: a match starts where a word does, so a long hyphenated
// chain is tried once rather than from each of its parts. After an apostrophe a word starts
// ("l'Hôpital").
const START = '(?<![\\p{L}\\p{Nd}\\-\u2011])';

const ENGLISH_STREET =
  '(?:Road|Rd|Street|St|Lane|Ln|Avenue|Ave|Close|Court|Ct|Drive|Way|Place|Pl|Crescent|Cres|Terrace|Gardens|Grove|Square|Sq|Row|Mews|Hill|Park|Parade|Walk|Rise|View|Green|Wharf|Yard|Gate|Boulevard|Blvd)';
const ENGLISH_ADDRESS = new RegExp(
  `${START}(?:(?:Flat|Apartment|Apt|Unit)${SP}\\d{1,4}[A-Za-z]?,?${SP})?\\d{1,4}[A-Za-z]?,?${SP}(?:${CW}${SP}){1,3}${ENGLISH_STREET}\\.?${END}` +
    `|${START}\\d{1,4}${SP}\\p{Lu}\\p{Ll}+(?:way|gate)${END}`,
  'gu',
);
const GERMAN_ADDRESS = new RegExp(
  `${START}(?:\\p{Lu}[\\p{Ll}\\p{M}]+(?:[-‑]\\p{Lu}?[\\p{Ll}\\p{M}]+)*(?:straße|strasse|str\\.|weg|gasse|platz|allee|ring|damm|ufer|chaussee|steig|pfad|markt)` +
    `|\\p{Lu}[\\p{Ll}\\p{M}]+er${SP}(?:Straße|Strasse|Weg|Platz|Allee|Ring|Damm|Gasse|Str\\.))${SP}\\d{1,4}(?:(?:${SP})?[a-h])?${END}`,
  'gu',
);
const FRENCH_LINK = `(?:(?:de${SP}la|de${SP}l['’]|de|du|des|d['’]|la|le|les|l['’])(?:${SP})?)`;
const FRENCH_ADDRESS = new RegExp(
  `${START}\\d{1,4}(?:(?:${SP})?(?:bis|ter))?,?${SP}(?:rue|avenue|av\\.|boulevard|bd|place|impasse|allée|allee|chemin|route|quai|cours|square|passage|faubourg|promenade|voie|cité|cite|résidence)` +
    `${SP}${FRENCH_LINK}?${CW}(?:${SP}${FRENCH_LINK}?${CW}){0,3}`,
  'giu',
);
const SPANISH_LINK = `(?:(?:de${SP}la|de${SP}los|de${SP}las|del|de|la|el|los|las|y)${SP})`;
const SPANISH_ADDRESS = new RegExp(
  `${START}(?:C\\/|Calle|Avda\\.?|Avenida|Av\\.|Plaza|Pza\\.?|Paseo|Pº|Camino|Ronda|Travesía|Carretera|Ctra\\.?|Glorieta|Rúa|Carrer|Passeig)` +
    `\\s*${SPANISH_LINK}?${CW}(?:${SP}${SPANISH_LINK}?${CW}){0,3},?${SP}(?:n[º°o]\\.?\\s*)?\\d{1,4}(?:(?:${SP})?[A-Z](?![\\p{L}]))?` +
    `(?:,?${SP}\\d{1,2}(?:${SP})?[º°ª]\\.?(?:(?:${SP})?[A-Z](?![\\p{L}]))?)?`,
  'gu',
);

const UK_POSTCODE = /(?<![\p{L}\d])(?:[A-Z]{1,2}\d[A-Z\d]?[ \u00a0]?\d[A-Z]{2})(?![\p{L}\d])/gu;
const FIVE_DIGIT_POSTCODE = new RegExp(
  `${START}(?:[A-Z]{1,2}-)?\\d{5}${SP}(${CW}(?:(?:${SP}|[-‑])(?:am|an der|sur|sous|en|de|del|la|le|im|${CW}))*)`,
  'gu',
);
const TOWN_BEFORE = new RegExp(`(?:${CW}${SP}){1,2}$`, 'u');

function claimAll(scan: Scan, pattern: RegExp, kind: 'address' | 'postcode' | 'facility'): void {
  for (const match of maskedText(scan).matchAll(pattern)) {
    claim(scan, { start: match.index, end: match.index + match[0].length, kind });
  }
}

export function findAddresses(scan: Scan): void {
  if (!/\d/u.test(scan.source)) return;
  claimAll(scan, ENGLISH_ADDRESS, 'address');
  claimAll(scan, GERMAN_ADDRESS, 'address');
  claimAll(scan, FRENCH_ADDRESS, 'address');
  claimAll(scan, SPANISH_ADDRESS, 'address');
}

export function findPostcodes(scan: Scan): void {
  if (!/\d/u.test(scan.source)) return;
  let text = maskedText(scan);
  for (const match of text.matchAll(UK_POSTCODE)) {
    // The town written before the postcode goes with it: "Norwich NR1 3JQ".
    let start = match.index;
    const before = TOWN_BEFORE.exec(text.slice(Math.max(0, start - 40), start));
    if (before && !before[0].trim().split(/\s+/u).some((w) => NOT_NAMES.has(fold(w)))) start -= before[0].length;
    claim(scan, { start, end: match.index + match[0].length, kind: 'postcode' });
  }
  text = maskedText(scan);
  for (const match of text.matchAll(FIVE_DIGIT_POSTCODE)) {
    const town = match[1]!;
    const first = fold(town.split(/[\s-]/u)[0]!);
    if (UNITS.has(first) || NOT_NAMES.has(first)) continue;
    claim(scan, { start: match.index, end: match.index + match[0].length, kind: 'postcode' });
  }
}

const FACILITY_WORDS =
  '(?:Hospital|Hôpital|Hopital|Hospice|Hospiz|Infirmary|Klinikum|Krankenhaus|Klinik|Clinic|Clinique|Clínica|Clinica|' +
  'Care Home|Nursing Home|Residential Home|Health Centre|Health Center|Medical Centre|Medical Center|Surgery|Practice|' +
  'Pflegeheim|Altenheim|Seniorenheim|Seniorenzentrum|Seniorenresidenz|Pflegezentrum|Praxis|Apotheke|Pharmacy|Pharmacie|Farmacia|' +
  'EHPAD|CHU|CHR|CHRU|Centre Hospitalier|Maison de retraite|Résidence|Residencia|Centro de Salud|Universitätsklinikum|Uniklinik)';
const GERMAN_COMPOUND = '(?:(?:(?:St\\.?|Sankt)[ \\t\\u00a0]+)?\\p{Lu}[\\p{Ll}\\p{M}]+(?:[-‑]\\p{Lu}[\\p{Ll}\\p{M}]+)*[-‑]?(?:klinikum|krankenhaus|klinik|heim|zentrum|hospiz|apotheke|Krankenhaus|Klinikum|Klinik))';
const LINK = `(?:${SP}(?:and|&|of|the|de|du|des|de${SP}la|del|de${SP}los|am|an${SP}der|im|zum|zur|la|le|les|el|los|las|St\\.?|San|Santa|Saint|Sainte|Sankt)${SP}|${SP})`;
const PRE = `(?:(?:St\\.?|Saint|Sankt|San|Santa)${SP})?${CW}(?:${LINK}${CW}){0,3}${SP}`;
const POST = `(?:${LINK}(?:(?:St\\.?|Saint|Sankt|San|Santa)${SP})?${CW}){1,4}`;
const FACILITY = new RegExp(
  `${START}(?:(?:${PRE})?(?:${FACILITY_WORDS}|${GERMAN_COMPOUND})(?:${POST})?|Haus${SP}(?:(?:St\\.?|Sankt)${SP})?${CW}(?:${SP}${CW})?)${END}`,
  'gu',
);

const FACILITY_WORD = new RegExp(`^${FACILITY_WORDS}$`, 'u');
const FACILITY_PART = /(?:klinikum|krankenhaus|klinik|heim|zentrum|hospiz|apotheke|Care|Home|Health|Medical|Centre|Center|Nursing|Residential)$/u;
const ARTICLES = new Set(['the', 'der', 'die', 'das', 'le', 'la', 'les', 'el', 'los', 'las', 'a', 'an', 'at', 'in', 'im', 'am', 'au', 'en', 'im']);

// A facility word alone ("Hospital stay was short") names no place; with a name beside it, it does.
function namesAPlace(found: string): boolean {
  return found
    .split(/[\s\u2011-]+/u)
    .some((w) => /^\p{Lu}/u.test(w) && !FACILITY_WORD.test(w) && !FACILITY_PART.test(w) && !ARTICLES.has(fold(w)) && !/^(?:St\.?|San|Santa|Saint|Sankt)$/u.test(w));
}

export function findFacilities(scan: Scan): void {
  const text = maskedText(scan);
  for (const match of text.matchAll(FACILITY)) {
    let found = match[0];
    let start = match.index;
    // A leading article or sentence word is not part of the name: "The Royal Derby Hospital".
    const lead = /^(?:\p{Lu}\p{Ll}*\s+)/u.exec(found);
    if (lead && (ARTICLES.has(fold(lead[0].trim())) || NOT_NAMES.has(fold(lead[0].trim())) && !FACILITY_WORD.test(lead[0].trim()))) {
      start += lead[0].length;
      found = found.slice(lead[0].length);
    }
    if (!namesAPlace(found)) continue;
    claim(scan, { start, end: start + found.length, kind: 'facility' });
  }
}
