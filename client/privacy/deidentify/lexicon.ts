// The words the engine reads names by, in English, German, French and Spanish, all folded (see
// fold.ts): titles and particles that belong around a name, cue words after which a name follows,
// and ordinary words that are also names, which count as names only where the text writes them so.

import { fold } from './fold.ts';

const words = (list: string): ReadonlySet<string> => new Set(list.trim().split(/\s+/u).map(fold));

/** Titles and forms of address; a name after one is a name. Folded, without their full stop. */
export const TITLES = words(`
  dr dr. drs doctor prof professor mr mrs ms miss mx sir dame lady lord rev
  herr frau fr hr fraulein
  m mme mlle mm madame monsieur mademoiselle me pr docteur
  sr sra srta sres don dona dra doctora doctor senor senora senorita
  schwester sister nurse pfleger bruder
  med dipl univ
`);

/** Particles that stand inside a name ("van den Broek", "de la Cruz", "von der Heyden"). */
export const PARTICLES = words(`
  van von der den de del della di da das dos du la le les lo zu zum zur ten ter vom y e al el bin ibn af st
`);

/** Who a person is to the patient or the team; a capitalised name right after one is a person. */
export const RELATION_CUES = words(`
  husband wife son daughter mother father brother sister partner gp niece nephew grandson
  granddaughter grandmother grandfather aunt uncle carer caregiver friend neighbour neighbor
  boyfriend girlfriend fiance fiancee cousin stepson stepdaughter mum mom dad widow widower
  spouse guardian coordinator consultant registrar colleague midwife pharmacist physio
  physiotherapist therapist keyworker
  ehemann ehefrau mann gatte gattin sohn tochter mutter vater bruder schwester enkel enkelin
  nichte neffe lebensgefahrte lebensgefahrtin partnerin hausarzt hausarztin betreuer
  betreuerin tante onkel cousine schwiegersohn schwiegertochter freund freundin nachbar
  nachbarin kollege kollegin pflegekraft oberarzt oberarztin stationsarzt stationsarztin
  chefarzt chefarztin oa
  mari epouse epoux femme fils fille mere pere frere sœur compagnon compagne petit-fils
  petite-fille neveu niece conjoint conjointe oncle gendre belle-fille voisin voisine ami
  amie infirmiere infirmier kine aide-soignante tuteur tutrice
  marido esposo esposa mujer hijo hija madre padre hermano hermana nieto nieta sobrino
  sobrina pareja tio tia yerno nuera cunado cunada amigo amiga vecino vecina enfermera
  enfermero cuidador cuidadora companero companera novio novia
`);

export const MONTHS = words(`
  january february march april may june july august september october november december
  jan feb mar apr jun jul aug sep sept oct nov dec
  januar janner februar marz maerz mai juni juli oktober dezember okt dez mrz
  janvier fevrier mars avril juin juillet aout septembre octobre novembre decembre janv fevr avr juil
  enero febrero marzo abril mayo junio julio agosto septiembre setiembre octubre noviembre diciembre ene abr ago dic
`);

export const WEEKDAYS = words(`
  monday tuesday wednesday thursday friday saturday sunday mon tue tues wed thu thur thurs fri sat sun
  montag dienstag mittwoch donnerstag freitag samstag sonnabend sonntag
  lundi mardi mercredi jeudi vendredi samedi dimanche
  lunes martes miercoles jueves viernes sabado domingo
`);

/**
 * Ordinary words that are also given names, nicknames or surnames. Such a name is a name only
 * where the text writes it as one: capitalised, and after a title, beside another name word, or
 * followed by what a person does.
 */
export const ORDINARY_WORDS = words(`
  will may max art bill rose mark grace hope faith joy pat ray dawn iris lily summer april june
  august guy frank rich jack sunny sue sterling baker cook smith young white black brown green
  long short little hill wood field king bishop ward hunter mason carter page price rich hart
  bell fox wolf lamb drake crane swift rush chase miles norman gay penny ruby amber pearl
  holly ivy heather violet daisy robin jay wren gene don dean duke earl major rob sandy rusty
  buck doc kit tom
  lange sommer winter vogel bauer koch fischer schneider klein gross braun weiss schwarz jung
  alt fuchs hahn berg stein kaiser konig richter weber engel adler frei kurz mai mann frau
  krug hase baer graf herzog meier bach brunnen hof
  petit grand blanc noir brun roux leroy roy marchand boucher boulanger meunier fontaine
  riviere bon sage prince pierre colombe lebon jolie belle beau vincent clement constant
  blanco moreno rubio leon cruz rosa sol luz paz pastor herrero molina prieto delgado alegre
  bueno calvo mayor nieto castillo iglesias salvador santos angel rey
`);

/** German nouns among the ordinary words: always capitalised, so capitals alone say nothing. */
export const CAPITALISED_NOUNS = words(`
  art sommer winter vogel bauer koch fischer schneider mai mann frau krug hase baer graf herzog
  meier bach brunnen hof berg stein kaiser konig richter weber engel adler wolf fuchs hahn
`);

/**
 * Words a person does something with, right after their name: "Will is", "May says", "Art
 * engaged". An ordinary word that is a name at the start of a sentence is read as one only so.
 */
export const AFTER_NAME_VERBS = words(`
  is was has had says said reports reported feels felt will would can could may might must
  should does did and or who who's agrees agreed lives lived takes took went came called
  engaged asked told wants needs needed presented presents denies denied remains stays
  ist war hat hatte sagt sagte meldet berichtet klagt kommt kam lebt wohnt nimmt mochte will
  kann soll muss und oder
  est etait a avait dit signale presente vit prend vient souhaite et ou
  es esta era estaba tiene tenia dice dijo refiere vive toma viene quiere y o
`);

/**
 * Words that are never taken as a name by the cue words or the recogniser: function words,
 * greetings and the capitalised words of a letter's frame.
 */
export const NOT_NAMES = words(`
  the a an and or of in on at to for with by from this that these those his her their its our my
  your he she they we it i you dear yours kind regards best wishes thanks thank please
  patient patients ward bay bed room unit team clinic hospital home care
  der die das den dem des ein eine einen einem einer und oder mit von vom zu zum zur im am an auf
  fur bei nach seit sehr geehrte geehrter liebe lieber gruss grussen freundlichen ihr ihre sein
  seine er sie es wir patientin patient station zimmer bett herrn
  le la les l un une des du de et ou avec pour par dans sur en au aux son sa ses leur cher chere
  confrere consoeur madame monsieur bien bonjour merci il elle ils elles patiente chambre
  el los las lo uno una unos unas y o con para por en sobre al del su sus estimado estimada
  companero atentamente saludos gracias paciente cama habitacion
  ok no yes nein oui si
`);

/** Units after a number that make it a dose or a reading, never an identifier, date or phone. */
export const UNITS = words(`
  mg g kg mcg ug µg ng ml l dl mmol mol meq iu ui ie units unit u mu mui units/l u/l iu/l
  mg/dl mg/l g/l g/dl mmol/l mmol/mol µmol/l umol/l nmol/l pmol/l µg/l ng/ml pg/ml ml/min
  mmhg bpm cm mm m tabs tab tablets tablet caps capsules puffs bouffees hubs gotas drops
  gtt sachets cp cps comprimes comprimidos % x h hr hrs min d mg/kg mg/j mg/d mg/dia
  /nl /ul /l /min
`);
