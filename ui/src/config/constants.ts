// The interface's version: the same as the application's.
export const VERSION = "0.1.60";

// Slug of the maker's own server in the catalog.
export const OWN_SERVER_SLUG = "poltaru";

// Studio line of the footer (a deployment value).
export const STUDIO_NAME = "Poltaru Studio";

// The only hosts a device-code challenge may send the player to.
export const MICROSOFT_SIGN_IN_HOSTS: readonly string[] = ["microsoft.com", "www.microsoft.com", "login.microsoftonline.com"];
