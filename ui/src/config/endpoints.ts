// Computed once at load; a refused origin stops the module before anything renders.
import { configuredOrigin, endpointsFromOrigin } from "./origin";

const endpoints = endpointsFromOrigin(configuredOrigin(import.meta.env.VITE_CORE_API_ORIGIN));

export const apiBase: string = endpoints.apiBase;
export const pushChannelUrl: string = endpoints.pushChannelUrl;
