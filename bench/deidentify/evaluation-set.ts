// The evaluation set: clinician messages as they are written in referrals, handovers, discharge
// summaries and medication questions, in English, German, French and Spanish. Every person,
// place, number and institution in them is made up.
//
// Identifying spans are marked inline as {code:text}; the codes are listed in `goldKinds`. A span
// holds what identifies and nothing around it: "Mrs {p:Okafor}" marks the surname, not the
// title, since the title names nobody. Each message lists the participants its workspace has
// registered; everyone else who is named is a person who is no participant ({n:...}).
//
// The messages were written before the engine they measure, and are not to be edited to suit it.

export type GoldKind =
  | 'participant'
  | 'person'
  | 'date'
  | 'phone'
  | 'email'
  | 'identifier'
  | 'address'
  | 'postcode'
  | 'facility'
  | 'url'
  | 'ip'
  | 'age';

export const goldKinds: Readonly<Record<string, GoldKind>> = {
  p: 'participant',
  n: 'person',
  d: 'date',
  t: 'phone',
  e: 'email',
  i: 'identifier',
  a: 'address',
  z: 'postcode',
  h: 'facility',
  u: 'url',
  x: 'ip',
  g: 'age',
};

export type Language = 'en' | 'de' | 'fr' | 'es';

export interface EvaluationParticipant {
  canonicalName: string;
  nickname?: string;
  safeIdentifier?: string;
}

export interface EvaluationMessage {
  id: string;
  language: Language;
  genre: 'referral' | 'handover' | 'discharge' | 'medication' | 'note';
  participants: EvaluationParticipant[];
  /** The text with its identifying spans marked. */
  marked: string;
}

export const evaluationSet: readonly EvaluationMessage[] = [
  // --- English -------------------------------------------------------------------------------
  {
    id: 'en-referral-okafor',
    language: 'en',
    genre: 'referral',
    participants: [
      { canonicalName: 'Adaeze Okafor', nickname: 'Ada' },
      { canonicalName: 'Dr. Anil Mehta', safeIdentifier: 'CARE TEAM' },
    ],
    marked: `Dear colleague,

I would be grateful if you could see Mrs {p:Okafor} ({p:Adaeze}, DOB {d:7 Sep 1948}), NHS no. {i:485 777 3456}, who lives at {a:22 Carrow Lane}, {z:Norwich NR1 3JQ} with her husband {n:Emeka}. She has had three falls since {d:Friday 9 May}, the last one in the garden. Her GP, Dr {n:Rachel Whitfield}, started bisoprolol 2.5/5/10 mg titration in March and her pulse is now 52. Echo at {h:Norfolk and Norwich University Hospital} on {d:2023/11/02} showed EF 40%.

Kind regards,
Dr {p:Anil Mehta}
Tel {t:01603 456 789}`,
  },
  {
    id: 'en-handover-sato',
    language: 'en',
    genre: 'handover',
    participants: [
      { canonicalName: 'Kenji Sato' },
      { canonicalName: 'Fiona McIntyre', nickname: 'Fi', safeIdentifier: 'CARE TEAM' },
    ],
    marked: `Night handover, bay 4.
{p:SATO}, {p:KENJI} - 67M, MRN {i:K4471982}, admitted via ED with NSTEMI. Troponin 88 -> 412. On fondaparinux 2.5 mg od, aspirin 75 mg. Cath lab booked tomorrow am, consent done by {p:McIntyre}, {p:Fiona}. Son {n:Hiroshi} is next of kin, mobile {t:07700 900 481}. Please repeat ECG if chest pain recurs. Bloods at 06:00.`,
  },
  {
    id: 'en-discharge-vandenbroek',
    language: 'en',
    genre: 'discharge',
    participants: [
      { canonicalName: 'Pieter van den Broek', nickname: 'Piet' },
      { canonicalName: 'Dr. Lucy Harrowgate', safeIdentifier: 'CARE TEAM' },
    ],
    marked: `DISCHARGE SUMMARY
Patient: Mr {p:Van den Broek}, {p:Pieter}
Admitted {d:12/03/2024}, discharged {d:19/03/2024}
Diagnosis: community-acquired pneumonia, CURB-65 score 2.
Treatment: amoxicillin 1 g tds for 5 days, then clarithromycin 500 mg bd.
Follow-up: chest X-ray in 6 weeks at {h:Royal Derby Hospital}. His son {n:Joris de Vries} will collect him; contact {t:+44 1332 785 901}.
{p:Piet}'s blood pressure 128/76, sats 96% on air.
Signed: Dr {p:L. Harrowgate}`,
  },
  {
    id: 'en-medication-kowalczyk',
    language: 'en',
    genre: 'medication',
    participants: [{ canonicalName: 'Zofia Kowałczyk' }],
    marked: `Quick medication question about {p:Zofia Kowalczyk} ({p:Kowalczyk}, {g:91}): she is on apixaban 2.5 mg bd, amiodarone 200 mg od and digoxin 62.5 micrograms. Her eGFR is 38 and weight 54 kg. Is the apixaban dose still right? She also takes cholecalciferol 50000 units monthly. Daughter {n:Siobhan} manages her dosette box.`,
  },
  {
    id: 'en-note-oreilly',
    language: 'en',
    genre: 'note',
    participants: [
      { canonicalName: "Siobhán O'Reilly", nickname: 'Shiv' },
      { canonicalName: 'Dr. Kofi Boateng', safeIdentifier: 'CARE TEAM' },
    ],
    marked: `Saw Ms {p:O’Reilly} in clinic today with her partner {n:Declan}. {p:Shiv} reports low mood since {d:3 January 2024}; PHQ-9 score 17. Discussed with Dr. {p:Kofi Boateng}, who agrees to start sertraline 50 mg. She can be reached on {t:+353 87 123 4567} or {e:shiv.oreilly@example.ie}. Review in 4 weeks.`,
  },
  {
    id: 'en-referral-will',
    language: 'en',
    genre: 'referral',
    participants: [{ canonicalName: 'William Achterberg', nickname: 'Will' }, { canonicalName: 'Dr. Naomi Castell' }],
    marked: `Referral to cardiology. {p:Will} is a 58-year-old retired teacher with exertional chest tightness. Exercise test was positive at 6 minutes. I think he will need a cath and we may consider CT coronary angiography first. Lipids: total cholesterol 6.4, LDL 4.1. Started atorvastatin 40 mg. He lives alone at {a:Flat 3, 48 Holloway Road}, {z:London N7 8JL}. His sister {n:Margaret Achterberg} is his emergency contact, {t:020 7946 0321}.
Best wishes, {p:Naomi Castell}`,
  },
  {
    id: 'en-handover-may',
    language: 'en',
    genre: 'handover',
    participants: [{ canonicalName: 'Maybelle Forsyth', nickname: 'May' }],
    marked: `Handover: {p:May} {p:Forsyth}, 84F, delirium on background of dementia. She may be more agitated at night; haloperidol 0.5 mg prn max twice in 24h. Family: husband {n:Gordon} visits in the afternoon. Lives at {h:Heatherbank Care Home}. Glucose readings today 5.4 6.1 7.8 9.2 6.6 mmol/L. For SALT review on {d:Monday 14 April}.`,
  },
  {
    id: 'en-medication-max',
    language: 'en',
    genre: 'medication',
    participants: [{ canonicalName: 'Maximilian Trent', nickname: 'Max' }],
    marked: `Can you check interactions for {p:Max}? He takes metformin 1 g bd, max dose reached, plus sitagliptin 100 mg. HbA1c 71 mmol/mol. Paracetamol max 4 g daily. His wife {n:Priya Trent} asked whether he can start orlistat. Pharmacy at {a:17 Market Street}, {z:Bolton BL1 1AA} faxed the list on {d:02/04/2024}.`,
  },
  {
    id: 'en-note-art',
    language: 'en',
    genre: 'note',
    participants: [{ canonicalName: 'Arthur Penhaligon', nickname: 'Art' }],
    marked: `Art therapy session notes. {p:Art} engaged well today; the state of the art in dementia care suggests reminiscence work. Mr {p:Penhaligon} talked about his time in the navy. Next session {d:Thursday 22 May 2025}. Contact: care coordinator {n:Bethany Kerr}, {e:b.kerr@northcare.example.org}, {t:0161 496 0713}.`,
  },
  {
    id: 'en-discharge-linebreak',
    language: 'en',
    genre: 'discharge',
    participants: [{ canonicalName: 'Oluwaseun Adebayo-Harris' }],
    marked: `Discharge letter for {p:Oluwaseun}
{p:Adebayo‑Harris}, hospital number {i:RDE-2284719}, seen by the orthopaedic team at {h:St Luke's Hospital}. Right hip hemiarthroplasty on {d:14.02.2024}. Weight-bearing as tolerated. Enoxaparin 40 mg sc od for 28 days. Physiotherapy referral sent to {u:https://physio.example.org/referrals/8812}. Home address: {a:5 Willow Close}, {z:Exeter EX4 6PX}.`,
  },
  {
    id: 'en-referral-it',
    language: 'en',
    genre: 'referral',
    participants: [{ canonicalName: 'Gwendolyn Price', nickname: 'Gwen' }],
    marked: `Telehealth referral: {p:Gwen}'s home BP monitor uploads from {x:192.168.14.27} to {u:www.bpwatch.example.com/p/gprice}; readings 152/94, 148/90, 160/98 this week. Patient is {g:93} years old, lives in sheltered housing at {a:9 Orchard Court}, {z:Bath BA2 4HT}. SSN {i:078-05-1120} on file from her US records. Amlodipine 5 mg started {d:2 Feb 2024}.`,
  },

  // --- German --------------------------------------------------------------------------------
  {
    id: 'de-arztbrief-mueller',
    language: 'de',
    genre: 'discharge',
    participants: [
      { canonicalName: 'Hannelore Müller-Lüdenscheidt', nickname: 'Hanne' },
      { canonicalName: 'Dr. med. Torsten Habermann', safeIdentifier: 'CARE TEAM' },
    ],
    marked: `Sehr geehrte Kollegin, sehr geehrter Kollege,

wir berichten über Ihre Patientin Frau {p:Hannelore Müller-Lüdenscheidt}, geb. {d:12. Januar 1941}, wohnhaft {a:Lindenstraße 14}, {z:50674 Köln}, die sich vom {d:03.03.2024} bis {d:11.03.2024} in unserer stationären Behandlung befand.
Diagnosen: dekompensierte Herzinsuffizienz NYHA III, Vorhofflimmern.
Medikation: Torasemid 10 mg 1-0-0, Bisoprolol 2,5 mg 1-0-1, Apixaban 5 mg 1-0-1.
Die Tochter, Frau {n:Sabine Keller}, ist unter {t:0221 4785 3321} erreichbar.

Mit freundlichen Grüßen
Dr. med. {p:T. Habermann}
{h:St. Elisabeth-Krankenhaus Köln}`,
  },
  {
    id: 'de-uebergabe-schneider',
    language: 'de',
    genre: 'handover',
    participants: [{ canonicalName: 'Jürgen Schneider' }],
    marked: `Übergabe Zimmer 12: Herr {p:Schneider}, 74 J., Z.n. Sturz, V.a. subdurales Hämatom, CCT unauffällig. GCS 15. Ehefrau {n:Renate} möchte morgen mit dem Stationsarzt sprechen, Tel. {t:0171/2345678}. KVNR {i:A123456780}. Hausarzt Dr. {n:Wolfgang Brenner}. Nächste Neuro-Kontrolle um 22 Uhr.`,
  },
  {
    id: 'de-medikation-krueger',
    language: 'de',
    genre: 'medication',
    participants: [{ canonicalName: 'Elfriede Krüger', nickname: 'Friedel' }],
    marked: `Frage zur Medikation: Frau {p:Krueger} ({p:KRÜGER}, {p:Elfriede}), {g:94} Jahre, nimmt Metamizol 500 mg 1-1-1-1, Pantoprazol 40 mg 1-0-0 und Vitamin D 20000 IE wöchentlich. Kreatinin 1,8 mg/dl. Kann Ibuprofen dazu? Ihr Sohn {n:Dieter} fragt, ob die Tabletten gemörsert werden dürfen. Sie lebt im {h:Seniorenzentrum Am Rosengarten}.`,
  },
  {
    id: 'de-ueberweisung-vogel',
    language: 'de',
    genre: 'referral',
    participants: [
      { canonicalName: 'Maximilian Vogel', nickname: 'Max' },
      { canonicalName: 'Dr. Ingrid Sommer', safeIdentifier: 'CARE TEAM' },
    ],
    marked: `Überweisung an die Gastroenterologie: {p:Max} {p:Vogel}, geboren am {d:4. März 1987}, seit {d:Mittwoch, 7. Februar} rezidivierende Oberbauchschmerzen. Max. Schmerz nach dem Essen. Lipase 312 U/l. Versicherungsnummer {i:X987654321}. Bitte um ÖGD. Rückfragen an Frau Dr. {p:Sommer}, {t:+49 30 2345 6789}, {e:i.sommer@praxis-sommer.example.de}.`,
  },
  {
    id: 'de-entlassung-ozturk',
    language: 'de',
    genre: 'discharge',
    participants: [{ canonicalName: 'Ayşe Öztürk' }],
    marked: `Entlassungsbericht: Frau {p:Ayse Oeztuerk} wurde am {d:15.04.2024} nach laparoskopischer Cholezystektomie entlassen. Fäden ex am {d:25.04.}. Die Patientin wohnt {a:Hauptstraße 112}, {z:70173 Stuttgart}. Ansprechpartner im {h:Klinikum Stuttgart} ist OA Dr. {n:Markus Ehrlich}. Aufnahmenummer {i:2024-0041187}.`,
  },
  {
    id: 'de-notiz-heiko',
    language: 'de',
    genre: 'note',
    participants: [{ canonicalName: 'Heiko Brandstätter' }],
    marked: `Telefonat mit Herrn {p:BRANDSTÄTTER}: Blutzucker morgens 7,2 8,1 6,9 7,5 mmol/l, Insulin glargin 18 IE abends. Termin zur Kontrolle am {d:Freitag, 17. Mai 2024} um 9:30. Seine Lebensgefährtin {n:Petra} begleitet ihn. Befund bitte an {e:praxis.lorenz@example.de} senden.`,
  },
  {
    id: 'de-konsil-wagner',
    language: 'de',
    genre: 'referral',
    participants: [
      { canonicalName: 'Karl-Heinz Wagner', nickname: 'Kalle' },
      { canonicalName: 'Dr. Susanne Albrecht' },
    ],
    marked: `Konsil Kardiologie: Herr {p:Karl-Heinz} {p:Wagner}, {g:90} Jahre, Pat.-Nr. {i:556781}, aus dem {h:Pflegeheim Haus Sonnenblick}, {a:Birkenweg 3}, {z:01097 Dresden}. EKG: AV-Block II° Typ Mobitz. {p:Kalle} ist kreislaufstabil. Die Enkelin {n:Lena Wagner} ist Betreuerin. Gez. {p:S. Albrecht}`,
  },
  {
    id: 'de-uebergabe-zeilenumbruch',
    language: 'de',
    genre: 'handover',
    participants: [{ canonicalName: 'Gisela von der Heyden' }],
    marked: `Übergabe Frühdienst: Frau {p:von der
Heyden} hat nachts 2x erbrochen, Ondansetron 4 mg i.v. gegeben. Dosis Morphin 2,5/5/10 mg nach Schema. Pflegekraft Schwester {n:Monika} hat die Angehörigen informiert. Die Nichte Frau {n:Ute Lammers} kommt am Sonntag um 14 Uhr. Zimmer 7, Bett 2.`,
  },
  {
    id: 'de-labor-bauer',
    language: 'de',
    genre: 'note',
    participants: [{ canonicalName: 'Theresa Bauer', nickname: 'Resi' }],
    marked: `Laborwerte von {p:Resi} vom {d:08.05.2024}: Hb 9,8 g/dl, Leukozyten 11,2 /nl, CRP 48 mg/l, Natrium 131 mmol/l. Frau {p:Bauers} Hausärztin ist Dr. {n:Claudia Reimann}, Praxis {a:Marktplatz 5}, {z:93047 Regensburg}, Fax {t:0941 / 58 22 91}. IBAN für Rückerstattung nicht notwendig.`,
  },
  {
    id: 'de-medikation-lange',
    language: 'de',
    genre: 'medication',
    participants: [{ canonicalName: 'Ottilie Lange' }],
    marked: `Medikationsplan Frau {p:Lange}, geb. {d:23.07.1938}: Ramipril 2,5 mg 1-0-0, Simvastatin 20 mg 0-0-1, ASS 100 mg 1-0-0. Blutdruck 135/80. Ihr Ehemann {n:Erwin} ist dement und lebt im {h:Haus St. Martin}. Rezept bitte an die {h:Apotheke am Dom} faxen. Telefon {t:089 1234567}.`,
  },

  // --- French --------------------------------------------------------------------------------
  {
    id: 'fr-courrier-dubois',
    language: 'fr',
    genre: 'referral',
    participants: [
      { canonicalName: 'Marie-Thérèse Dubois', nickname: 'Maïté' },
      { canonicalName: 'Dr. Julien Lefèvre', safeIdentifier: 'CARE TEAM' },
    ],
    marked: `Cher confrère,

Je vous adresse Mme {p:Marie-Thérèse Dubois}, née le {d:3 mai 1931}, demeurant {a:12 rue des Lilas}, {z:69003 Lyon}, pour avis cardiologique. Elle présente une dyspnée d'effort depuis le {d:lundi 5 février}. Traitement : furosémide 40 mg le matin, bisoprolol 1,25 mg. Sa fille, Mme {n:Claire Martin}, l'accompagne ({t:06 12 34 56 78}). Numéro de sécurité sociale (NIR) {i:2 31 05 69 123 456 78}.

Bien confraternellement,
Dr {p:J. Lefèvre}`,
  },
  {
    id: 'fr-transmission-nguyen',
    language: 'fr',
    genre: 'handover',
    participants: [{ canonicalName: 'Thi Lan Nguyen' }],
    marked: `Transmissions de nuit : Mme {p:NGUYEN} {p:Thi Lan}, 79 ans, chambre 214. Chute à 3h, pas de perte de connaissance, scanner cérébral normal. Glycémies capillaires 1,12 1,45 1,88 2,10 g/L. Son fils {n:Minh} a appelé, rappeler au {t:01 45 22 19 00}. IPP {i:8800451273}.`,
  },
  {
    id: 'fr-sortie-lefebvre',
    language: 'fr',
    genre: 'discharge',
    participants: [{ canonicalName: 'Jean-Baptiste Lefebvre', nickname: 'JB' }],
    marked: `Compte rendu d'hospitalisation : M. {p:Lefebvre} {p:Jean-Baptiste}, hospitalisé du {d:2 au 9 mars 2024} au {h:CHU de Bordeaux} pour décompensation de BPCO. Sortie sous tiotropium 18 µg 1 inhalation par jour et cholécalciférol 50000 UI par mois. Suivi par son médecin traitant, le Dr {n:Sophie Garnier}, {a:4 avenue Thiers}, {z:33100 Bordeaux}. Son épouse {n:Nadine} est joignable au {t:+33 5 56 12 34 56}.`,
  },
  {
    id: 'fr-medicament-benali',
    language: 'fr',
    genre: 'medication',
    participants: [{ canonicalName: 'Karim Benali' }],
    marked: `Question sur le traitement de M. {p:Benali} : il prend de la warfarine 5 mg (INR 3,4 hier) et on voudrait ajouter de la ciprofloxacine 500 mg 2 fois par jour. Son INR cible est 2-3. Il a {g:92} ans et vit en {h:EHPAD Les Glycines}. Son fils {n:Yacine Benali} souhaite être informé par mail : {e:yacine.benali@example.fr}.`,
  },
  {
    id: 'fr-note-girard',
    language: 'fr',
    genre: 'note',
    participants: [{ canonicalName: 'Élodie Girard', nickname: 'Lolo' }],
    marked: `Consultation du {d:vendredi 12 avril 2024} : {p:Elodie Girard} (dite {p:Lolo}) vient pour renouvellement de contraception. TA 118/72. Elle habite désormais {a:27 boulevard Voltaire}, {z:75011 Paris}. Prochain rendez-vous le {d:14/10/2024}. Son compagnon, M. {n:Hugo Perrin}, était présent.`,
  },
  {
    id: 'fr-courrier-de-la-fontaine',
    language: 'fr',
    genre: 'referral',
    participants: [{ canonicalName: 'Henri de La Fontaine' }],
    marked: `Mon cher collègue, M. {p:de La Fontaine}, {g:96} ans, présente une AEG avec perte de 6 kg en 3 mois. Bilan : albumine 28 g/L, CRP 35 mg/L. Sa petite-fille {n:Margaux} vous contactera au {t:04 78 45 12 09}. Dossier n° {i:HCL-556201}. Merci de le voir à l'{h:Hôpital de la Croix-Rousse}.`,
  },
  {
    id: 'fr-transmission-rousseau',
    language: 'fr',
    genre: 'handover',
    participants: [{ canonicalName: 'Amélie Rousseau', nickname: 'Mimi' }],
    marked: `Relève IDE : Mme {p:ROUSSEAU}, J2 post-op prothèse de genou. Douleur EVA 4/10, morphine 5 mg SC si EVA > 5. Kiné le mardi. {p:Mimi} souhaite que son mari {n:Laurent} soit appelé au {t:07 81 22 45 90} en cas de problème. Pansement refait, propre.`,
  },
  {
    id: 'fr-sortie-moreau',
    language: 'fr',
    genre: 'discharge',
    participants: [{ canonicalName: 'Gaëlle Moreau' }],
    marked: `Lettre de sortie : Mme {p:Gaelle Moreau}, née le {d:17/08/1962}, opérée le {d:mercredi 6 mars} d'une cholécystectomie. Suites simples. Paracétamol 1 g toutes les 6 heures, maximum 4 g par jour. Arrêt de travail jusqu'au {d:20 mars 2024}. Résultats disponibles sur {u:https://resultats.labo-example.fr/patient/77120}. Adresse : {a:8 impasse des Peupliers}, {z:44000 Nantes}.`,
  },
  {
    id: 'fr-medicament-petit',
    language: 'fr',
    genre: 'medication',
    participants: [{ canonicalName: 'Lucienne Petit' }],
    marked: `Mme {p:Petit} prend lévothyroxine 75 µg, puis 88/100/112 µg selon TSH. Dernière TSH 6,8 mUI/L le {d:11 janvier}. Elle est suivie par le Dr {n:Antoine Mercier}, endocrinologue à la {h:Clinique du Parc}. Son petit ami {n:Bernard} l'aide pour les comprimés. Elle a {g:90} ans.`,
  },
  {
    id: 'fr-note-charpentier',
    language: 'fr',
    genre: 'note',
    participants: [{ canonicalName: 'Théo Charpentier' }, { canonicalName: 'Dr. Inès Fabre', safeIdentifier: 'CARE TEAM' }],
    marked: `Note du Dr {p:Fabre} : {p:Théo}, 7 ans, vu aux urgences pédiatriques pour crise d'asthme. Salbutamol 100 µg 10 bouffées. Sa mère, Mme {n:Camille Charpentier}, signale un contact avec le chat de la voisine. Poids 24 kg. Rappel par téléphone au {t:06 98 76 54 32}.`,
  },

  // --- Spanish -------------------------------------------------------------------------------
  {
    id: 'es-derivacion-garcia',
    language: 'es',
    genre: 'referral',
    participants: [
      { canonicalName: 'María José García López', nickname: 'Pepa' },
      { canonicalName: 'Dr. Alejandro Ruiz', safeIdentifier: 'CARE TEAM' },
    ],
    marked: `Estimado compañero:

Remito a la Sra. {p:García López}, nacida el {d:21 de octubre de 1945}, DNI {i:87654321X}, con domicilio en {a:C/ Mayor 23, 3º B}, {z:28013 Madrid}, por fibrilación auricular de reciente diagnóstico. Toma acenocumarol según pauta, enalapril 10 mg cada 12 h. Su hijo {n:Javier} la acompaña; teléfono {t:612 345 678}.

Atentamente,
Dr. {p:Alejandro Ruiz}
{h:Hospital Universitario La Paz}`,
  },
  {
    id: 'es-relevo-fernandez',
    language: 'es',
    genre: 'handover',
    participants: [{ canonicalName: 'José Fernández Martín' }],
    marked: `Relevo de enfermería: Sr. {p:Fernandez}, cama 12, {g:95} años. Glucemias 145 180 210 165 mg/dL, insulina rápida según pauta. Su esposa, Doña {n:Carmen}, pidió que la llamen al {t:+34 91 234 56 78}. Historia clínica HC {i:0045521}. Revisión por el médico de guardia a las 8.`,
  },
  {
    id: 'es-alta-rodriguez',
    language: 'es',
    genre: 'discharge',
    participants: [{ canonicalName: 'Lucía Rodríguez Sánchez', nickname: 'Lu' }],
    marked: `Informe de alta: Paciente {p:Lucía Rodríguez Sánchez}, ingresó el {d:lunes 4 de marzo de 2024} en el {h:Hospital Clínico San Carlos} por neumonía. Alta el {d:11/03/2024}. Tratamiento: levofloxacino 500 mg cada 24 h durante 7 días. Vitamina D 25000 UI mensual. Control con su médica de cabecera, la Dra. {n:Elena Navarro}. Tarjeta sanitaria {i:BBBB123456789012}.`,
  },
  {
    id: 'es-medicacion-ortega',
    language: 'es',
    genre: 'medication',
    participants: [{ canonicalName: 'Ramón Ortega', nickname: 'Moncho' }],
    marked: `Consulta sobre medicación de {p:Moncho}: toma metformina 850 mg 1-0-1, gliclazida 30/60/90 mg escalonada y atorvastatina 20 mg. Hemoglobina glicada 8,2%. Su hija {n:Nuria Ortega} pregunta si puede tomar ibuprofeno. Vive en {a:Avenida de la Constitución 45}, {z:41001 Sevilla}. Número de afiliación {i:B987654321}.`,
  },
  {
    id: 'es-nota-ibanez',
    language: 'es',
    genre: 'note',
    participants: [{ canonicalName: 'Begoña Ibáñez' }],
    marked: `Nota de consulta del {d:jueves 18 de abril}: la Sra. {p:Ibanez} refiere cefalea tensional. TA 130/85. Su marido {n:Iñaki} trabaja en turnos de noche. Se pauta paracetamol 1 g cada 8 h. Próxima cita el {d:2 de mayo}. Correo de contacto {e:begona.ibanez@example.es}.`,
  },
  {
    id: 'es-derivacion-castro',
    language: 'es',
    genre: 'referral',
    participants: [
      { canonicalName: 'Santiago Castro Vidal' },
      { canonicalName: 'Dra. Pilar Domínguez', safeIdentifier: 'CARE TEAM' },
    ],
    marked: `Derivación a neurología: {p:Santiago} {p:CASTRO VIDAL}, 62 años, temblor de reposo en mano derecha desde hace un año. Vive con su pareja {n:Andrés Molina} en {a:Calle de Alcalá 120}, {z:28009 Madrid}. La Dra. {p:Domínguez} solicita DaTSCAN. Móvil {t:+34 654 32 10 98}. NHC {i:2219044}.`,
  },
  {
    id: 'es-relevo-de-la-cruz',
    language: 'es',
    genre: 'handover',
    participants: [{ canonicalName: 'Rosario de la Cruz', nickname: 'Charo' }],
    marked: `Relevo: {p:Charo} (Sra. {p:De la Cruz}) está más confusa esta tarde. Se extrajo hemocultivo. Tiene pautado haloperidol 2,5 mg si agitación, máximo 3 dosis. Su sobrina {n:Marta} vendrá el {d:sábado 11 de mayo}. Viene de la {h:Residencia San José}. Edad {g:101} años.`,
  },
  {
    id: 'es-alta-morales',
    language: 'es',
    genre: 'discharge',
    participants: [{ canonicalName: 'Francisco Morales Gil', nickname: 'Paco' }],
    marked: `Informe de alta de {p:Paco Morales}: infarto agudo de miocardio, stent en DA el {d:2024/02/15}. Doble antiagregación con AAS 100 mg y ticagrelor 90 mg cada 12 h durante 12 meses. Rehabilitación cardiaca en {h:Hospital Virgen del Rocío}. Teléfono de la unidad {t:955 01 20 00}. Su mujer {n:Encarnación} recoge el informe.`,
  },
  {
    id: 'es-medicacion-herrera',
    language: 'es',
    genre: 'medication',
    participants: [{ canonicalName: 'Ana Herrera Blanco' }],
    marked: `Pregunta: la Sra. {p:Herrera} toma colecalciferol 50000 UI cada 15 días y calcio 1000 mg. Calcemia 10,8 mg/dL. ¿Suspendemos? Resultados en {u:https://analiticas.example.es/r/5521}. Su médico, el Dr. {n:Tomás Aguilar}, está de vacaciones. Fecha de nacimiento {d:09/12/1950}.`,
  },

  // --- mixed and harder cases ----------------------------------------------------------------
  {
    id: 'en-note-nickname-surname',
    language: 'en',
    genre: 'note',
    participants: [{ canonicalName: 'Robert Lindgren', nickname: 'Bobby' }],
    marked: `Phone call: {p:Bobby} {p:Lindgren} says his inhaler ran out. {p:Lindgren's} last spirometry FEV1 62% predicted. Prescribed tiotropium. His brother {n:Sven} lives nearby at {a:31 Kingsway}, {z:Cardiff CF10 3AT}. Call back on {t:029 2087 1234} after 5pm.`,
  },
  {
    id: 'de-notiz-doppelname',
    language: 'de',
    genre: 'note',
    participants: [{ canonicalName: 'Friederike Schulze-Osterloh' }],
    marked: `Notiz: Frau {p:Schulze‑Osterloh} meldet sich wegen Schwindel. RR 98/60, Puls 104. Der Ehemann Herr {n:Bernd Osterloh} bringt sie heute in die Notaufnahme des {h:Universitätsklinikum Münster}. Geburtsdatum {d:30.11.1952}. Rückruf {t:0251 83 12345}.`,
  },
  {
    id: 'fr-transmission-apostrophe',
    language: 'fr',
    genre: 'handover',
    participants: [{ canonicalName: "Yves D'Arcy" }],
    marked: `Transmission : M. {p:D’Arcy} a refusé son traitement ce matin. Le Dr {n:Bertrand Leclerc} est passé, il propose un avis psychiatrique. Adresse du domicile : {a:3 place de la République}, {z:13001 Marseille}. Contact urgence : sa sœur {n:Odile}, {t:06.45.87.21.09}.`,
  },
  {
    id: 'es-nota-ip',
    language: 'es',
    genre: 'note',
    participants: [{ canonicalName: 'Carmen Soler' }],
    marked: `Telemonitorización: el glucómetro de la Sra. {p:Soler} envía datos desde {x:10.0.42.17}; el portal es {u:http://telemed.example.es/soler}. Lecturas 98 112 134 101 mg/dL. Edad 89 años. Su nieto {n:Pablo} configura el equipo.`,
  },
];
