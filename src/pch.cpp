// The object that carries the code libraries' precompiled headers.
