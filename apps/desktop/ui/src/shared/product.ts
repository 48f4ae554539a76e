import product from "../../../../../product.json";

// Product settings shared with the back end (product.json at the top of the
// repository).

// The support chat account on Telegram, with its leading "@".
export const supportChatHandle: string = product.support_chat_handle;
