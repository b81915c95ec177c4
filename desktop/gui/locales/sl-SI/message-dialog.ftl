message-dialog-root-movie-load-error-title = Filma ni bilo mogoče naložiti
message-dialog-root-movie-load-error-description = Tega filma ni bilo mogoče odpreti ali prenesti.
