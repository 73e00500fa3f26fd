// The origin the host serves the client under, as the page sees it in `location.origin`, and the
// address the window opens at. The host's core and the chat service's default allowed origin
// spell the same text in C++; the suites take it from here.
export const privateOrigin = 'halvera://app';
export const startAddress = `${privateOrigin}/`;
