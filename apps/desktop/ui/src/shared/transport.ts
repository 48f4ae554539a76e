// The loopback transport to the program: every call is POST /ipc/<name> with
// the JSON argument object as body, carrying the per-launch token. The program
// hands the token in the start URL's fragment (#token=<hex>); it is kept in
// session storage so that a reload of the page still carries it.

const TOKEN_STORAGE_KEY = "tx-token";
const TOKEN_HEADER = "X-Tarvex-Token";
// The program answers a call without its token (none, or one of an earlier
// run) with 403, and nothing else with it.
const TOKEN_REFUSED_STATUS = 403;

let cachedToken: string | null | undefined;
let refused = false;
const refusalListeners = new Set<() => void>();

function tokenFromFragment(hash: string): string | null {
  const params = new URLSearchParams(hash.startsWith("#") ? hash.slice(1) : hash);
  const token = params.get("token");
  return token && /^[0-9a-fA-F]+$/.test(token) ? token : null;
}

function readSessionToken(): string | null {
  try {
    return window.sessionStorage.getItem(TOKEN_STORAGE_KEY);
  } catch {
    return null;
  }
}

function storeSessionToken(token: string): void {
  try {
    window.sessionStorage.setItem(TOKEN_STORAGE_KEY, token);
  } catch {
    // Without session storage the token still lives for this page load.
  }
}

export function launchToken(): string | null {
  if (cachedToken !== undefined) return cachedToken;
  const fromFragment = tokenFromFragment(window.location.hash);
  if (fromFragment) storeSessionToken(fromFragment);
  cachedToken = fromFragment ?? readSessionToken();
  return cachedToken;
}

// The page runs inside the desktop shell exactly when the program handed it a
// token; a plain browser on the development server has none.
export function insideDesktopShell(): boolean {
  return launchToken() !== null;
}

// True once the program refused a call for its token: nothing this page
// sends can be answered any more, until it is opened again from the program.
export function tokenRefused(): boolean {
  return refused;
}

// Calls `listener` when the program first refuses a call for its token;
// answers the function that stops it.
export function onTokenRefused(listener: () => void): () => void {
  refusalListeners.add(listener);
  return () => {
    refusalListeners.delete(listener);
  };
}

function noteTokenRefused(): void {
  if (refused) return;
  refused = true;
  for (const listener of [...refusalListeners]) listener();
}

// The program's address opened in this tab again (the fragment only changes,
// so the browser keeps the page): a token other than the one in use starts
// the page afresh with it.
export function followTokenInFragment(): void {
  window.addEventListener("hashchange", () => {
    const token = tokenFromFragment(window.location.hash);
    if (!token || token === launchToken()) return;
    storeSessionToken(token);
    window.location.reload();
  });
}

export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

// A refusal comes as a JSON string (the program's form) or as plain text (a
// refusal of the server itself, such as a wrong token); either way the page
// gets the text.
function rejectionText(body: string, contentType: string): string {
  if (!contentType.includes("application/json")) return body;
  try {
    const value: unknown = JSON.parse(body);
    return typeof value === "string" ? value : body;
  } catch {
    return body;
  }
}

// Resolves with the answer's JSON value; rejects with the error text as the
// back end sent it.
export async function postCommand(name: string, args: object): Promise<unknown> {
  const headers: Record<string, string> = { "Content-Type": "application/json" };
  const token = launchToken();
  if (token) headers[TOKEN_HEADER] = token;
  let body: string;
  let ok: boolean;
  let contentType: string;
  try {
    const response = await fetch(`/ipc/${encodeURIComponent(name)}`, {
      method: "POST",
      headers,
      body: JSON.stringify(args),
    });
    ok = response.ok;
    if (response.status === TOKEN_REFUSED_STATUS) noteTokenRefused();
    contentType = response.headers.get("Content-Type") ?? "";
    body = await response.text();
  } catch (error) {
    throw errorText(error);
  }
  if (!ok) throw rejectionText(body, contentType);
  if (body === "") return null;
  try {
    return JSON.parse(body) as unknown;
  } catch {
    throw `invalid answer to ${name}`;
  }
}

export function resetTokenForTests(): void {
  cachedToken = undefined;
  refused = false;
  refusalListeners.clear();
}
