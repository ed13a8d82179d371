// Keeps the program object library non-empty while the shell has no unit yet.
