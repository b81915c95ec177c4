a = { "unterminated
b = x
