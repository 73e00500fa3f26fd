// Record and insurance numbers: long digit runs (the plain pattern), and on top identifiers that
// hold letters ("87654321X", "B987654321", "RDE-2284719") or that follow a keyword ("NHS no.
// 485 777 3456", "MRN K4471982", "NIR 2 31 05 69 123 456 78"), whatever their grouping.
import { identifierPatterns } from './patterns.ts';
import { claim, maskedText, type Scan } from './scan.ts';
import { isMeasurement } from './measures.ts';

const IDENTIFIER_NUMBER = new RegExp(identifierPatterns[3]!.source, 'g');

const KEYWORDS = [
  'mrn', 'nhs(?:\\s*(?:no|number|nr|num)\\.?)?', 'chi(?:\\s*(?:no|number)\\.?)?', 'ssn', 'nir', 'insee', 'nss', 'dni', 'nie', 'nif', 'cip', 'nhc',
  'ipp', 'nip', 'kvnr', 'hc', 'ahv', 'avs', 'svnr', 'pid', 'id', 'ihi', 'upi', 'ramq',
  'hospital\\s+(?:no|number|nr)\\.?', 'hosp(?:ital)?\\s*no\\.?', 'patient\\s+(?:id|no|number)\\.?', 'record\\s+(?:no|number)\\.?',
  'chart\\s+(?:no|number)\\.?', 'case\\s+(?:no|number)\\.?', 'passport(?:\\s+(?:no|number))?', 'insurance\\s+(?:no|number)',
  'pat\\.?-?\\s?nr\\.?', 'patientennummer', 'patienten-?id', 'fallnummer', 'fall-?nr\\.?', 'aufnahmenummer', 'aufnahme-?nr\\.?',
  'versicherungsnummer', 'versichertennummer', 'versicherten-?nr\\.?', 'krankenversichertennummer', 'sozialversicherungsnummer',
  'rentenversicherungsnummer', 'steuer-?id', 'personalausweis(?:nummer)?',
  'num[ée]ro\\s+de\\s+(?:s[ée]curit[ée]\\s+sociale|dossier|patient)', 'dossier(?:\\s+n[°o]\\.?)?', 'n°\\s*(?:de\\s+)?dossier',
  's[ée]curit[ée]\\s+sociale', 'carte\\s+vitale',
  'historia(?:\\s+cl[ií]nica)?', 'n[úu]mero\\s+de\\s+(?:afiliaci[óo]n|historia|seguridad\\s+social|paciente)', 'tarjeta\\s+sanitaria',
  'afiliaci[óo]n', 'pasaporte', 'nuss',
];

// The keyword, an optional "no."/"n°"/"#"/":" and a value that has at least four digits, with
// letters at its ends and spaces, hyphens or slashes between its groups.
const KEYWORD_IDENTIFIER = new RegExp(
  `(?<![\\p{L}\\d])(?:${KEYWORDS.join('|')})(?:\\s*\\([^)]{1,12}\\))?\\s*(?:no\\.?|nr\\.?|n°|nº|#|number|num\\.?)?\\s*[:=#]?\\s*` +
    '((?:[A-Z]{1,4}[-/]?)?\\d(?:[\\d]|[ ./-](?=\\d)){3,24}(?:-?[A-Z]{1,3})?(?![\\p{L}\\d]))',
  'giu',
);

// Letters and at least five digits in one word: "87654321X", "B987654321", "K4471982", "HCL-556201".
const CODED_IDENTIFIER = /(?<![\p{L}\d_-])(?:[A-Z]{1,5}-?\d{5,}[A-Z]{0,3}|\d{5,}-?[A-Z]{1,3})(?![\p{L}\d_])/gu;

export function findKeywordIdentifiers(scan: Scan): void {
  const text = maskedText(scan);
  for (const match of text.matchAll(KEYWORD_IDENTIFIER)) {
    const value = match[1]!;
    const start = match.index + match[0].length - value.length;
    const end = start + value.length;
    if ((value.match(/\d/gu)?.length ?? 0) < 4 || isMeasurement(text, start, end)) continue;
    claim(scan, { start, end, kind: 'identifier-number' });
  }
  for (const match of maskedText(scan).matchAll(CODED_IDENTIFIER)) {
    claim(scan, { start: match.index, end: match.index + match[0].length, kind: 'identifier-number' });
  }
}

export function findIdentifierNumbers(scan: Scan): void {
  const text = maskedText(scan);
  for (const match of text.matchAll(IDENTIFIER_NUMBER)) {
    if (isMeasurement(text, match.index, match.index + match[0].length)) continue;
    claim(scan, { start: match.index, end: match.index + match[0].length, kind: 'identifier-number' });
  }
}
