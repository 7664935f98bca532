import { createContext, useContext } from "react";

// The signed-in player's bearer token; empty while nobody is signed in.
export const TokenContext = createContext<string>("");

export type AccountProfile = Record<string, unknown> & {
  username?: string;
  email?: string;
  rank?: string;
};

export type Account = AccountProfile & {
  logout: () => Promise<void>;
  busy: boolean;
};

export const AccountContext = createContext<Account | null>(null);

export function useAccount(): Account | null {
  return useContext(AccountContext);
}

export function useToken(): string {
  return useContext(TokenContext);
}
