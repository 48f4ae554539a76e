// The monospaced faces carry no Persian letters or digits; those fall to the
// page's own face before any generic monospace, which would draw them unjoined.
export const monoFontClass =
  "[font-family:ui-monospace,SFMono-Regular,Menlo,Monaco,Consolas,'Liberation_Mono','Courier_New',Vazirmatn,monospace]";
