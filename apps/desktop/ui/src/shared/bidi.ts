// Isolates for values set into Persian texts that are built as plain strings
// (the copied report, texts handed to one element as a whole). Markup the
// page composes itself isolates with <bdi> instead.

// A value laid out by its own first strong letter: a Latin name keeps its
// order, and the Persian digits or the comma after it stay with the sentence.
export const isolate = (value: string) => `\u2068${value}\u2069`;

// A value always laid out left to right, such as a file name that begins with
// Persian letters ("بازی.exe").
export const isolateLeftToRight = (value: string) => `\u2066${value}\u2069`;
