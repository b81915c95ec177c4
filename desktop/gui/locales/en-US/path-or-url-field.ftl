path-or-url-field-open-file = Open File
path-or-url-field-open-directory = Open Folder
