// The order the finders run in is their priority: a span one of them claims is not offered to the
// next. Addresses of the net go first, so that a name inside an e-mail or web address goes with
// the address; dates before names, so a month is never taken for a nickname ("9 May"); names
// before the patterns that read digits; people who are no participant last, so a participant is
// never reported as a stranger.
import { findEmails, findIpAddresses, findPhones, findUrls } from './contact.ts';
import { findNumericDates, findWordDates } from './dates.ts';
import { findIdentifierNumbers, findKeywordIdentifiers } from './identifiers.ts';
import { findLiteralNames, findNameForms, mergeAdjacentNames, type NameIndex } from './names.ts';
import { findCuedPeople, findRecognisedPeople } from './people.ts';
import { findAddresses, findFacilities, findPostcodes } from './places.ts';
import { findAges } from './ages.ts';
import { startScan, type Detection } from './scan.ts';
import { readWords } from './tokens.ts';
import type { PersonRecogniser } from './types.ts';

export function detectIdentifying(text: string, names: NameIndex, recogniser: PersonRecogniser | null): Detection[] {
  const scan = startScan(text);
  findEmails(scan);
  findUrls(scan);
  findIpAddresses(scan);
  findWordDates(scan);
  findNumericDates(scan);
  const words = readWords(text);
  findLiteralNames(scan, names, words);
  findNameForms(scan, names, words);
  mergeAdjacentNames(scan);
  findKeywordIdentifiers(scan);
  findAddresses(scan);
  findFacilities(scan);
  findPostcodes(scan);
  findPhones(scan);
  findIdentifierNumbers(scan);
  findCuedPeople(scan, words);
  if (recogniser) findRecognisedPeople(scan, words, recogniser);
  findAges(scan);
  return scan.detections;
}
