export function applyBuildSettings(file: string): void;
