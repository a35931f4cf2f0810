// Keeps the resource object libraries non-empty before any artwork exists.
