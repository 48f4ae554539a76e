// Both images of a wordmark pair are always rendered; the palette rules of the
// style sheet show exactly one, so a palette change needs no re-render.

const images = {
  compact: { blue: "/brand/tarvex-blue.png", pink: "/brand/tarvex-pink.png", cls: "tx-logo" },
  wide: { blue: "/brand/tarvex-wide-blue.png", pink: "/brand/tarvex-wide-pink.png", cls: "tx-logo-wide" },
} as const;

export function BrandMark({ kind, height }: { kind: "compact" | "wide"; height: number }) {
  const set = images[kind];
  const style = { height: `${height}px`, width: "auto" };
  return (
    <>
      <img src={set.blue} alt="Tarvex" className={`${set.cls}-blue pointer-events-none`} style={style} draggable={false} />
      <img src={set.pink} alt="" aria-hidden="true" className={`${set.cls}-pink pointer-events-none`} style={style} draggable={false} />
    </>
  );
}
