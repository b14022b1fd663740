// Replaced by the server once it exists.
