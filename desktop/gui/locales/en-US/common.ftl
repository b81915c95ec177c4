# The locale's own name, as the language list of the preferences shows it.
language-name = English (United States)
start = Start
save = Save
cancel = Cancel
remove = Remove
enable = Enable
disable = Disable
