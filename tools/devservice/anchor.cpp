// Keeps the library non-empty while its routes are added.
