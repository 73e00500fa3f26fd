// The four identifying patterns every text passes through, as written; the finders use them and
// the tests compare against them.
export const identifierPatterns: readonly { kind: 'email' | 'date' | 'phone' | 'identifier-number'; source: string }[] = [
  { kind: 'email', source: '[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}' },
  { kind: 'date', source: '\\b(?:\\d{4}-\\d{2}-\\d{2}|\\d{1,2}[/.-]\\d{1,2}[/.-]\\d{2,4})\\b' },
  { kind: 'phone', source: '(?:\\+\\d{1,3}[\\s.-]?)?(?:\\(\\d{2,5}\\)[\\s.-]?|\\d{2,5}[\\s.-])(?:\\d{2,5}[\\s.-]?){1,5}\\d' },
  { kind: 'identifier-number', source: '\\b\\d{6,}\\b' },
];
