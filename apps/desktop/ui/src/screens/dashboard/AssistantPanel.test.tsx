import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { AssistantPanel, configuredModel, sourceLine } from "./AssistantPanel";

describe("AssistantPanel", () => {
  it("is created closed, with the local status line and no body", () => {
    const out = renderToStaticMarkup(<AssistantPanel onStatus={() => {}} />);
    expect(out).toContain('aria-expanded="false"');
    expect(out).toContain("بدون کلید مدل — از دانش داخلی برنامه جواب می‌دهد");
    expect(out).toContain('id="assistant-label"');
    expect(out).not.toContain('data-testid="assistant-body"');
  });

  it("names the model only when the status says configured", () => {
    expect(configuredModel(null)).toBeNull();
    expect(configuredModel({ configured: false, model: "m", baseUrl: "u" })).toBeNull();
    expect(configuredModel({ configured: true, model: "gpt-4o-mini", baseUrl: "u" })).toBe("gpt-4o-mini");
  });

  it("source lines for the two sources and none for the panel's own messages", () => {
    expect(sourceLine("local")).toBe("از دانش داخلی تاروکس");
    expect(sourceLine("model")).toBe("از مدل تنظیم‌شده");
    expect(sourceLine(undefined)).toBeNull();
    expect(sourceLine("other")).toBeNull();
  });
});
