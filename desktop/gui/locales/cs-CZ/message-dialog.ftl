message-dialog-root-movie-load-error-title = Film se nepodařilo načíst
message-dialog-root-movie-load-error-description = Tento film se nepodařilo otevřít ani stáhnout.
