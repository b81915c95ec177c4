message-dialog-root-movie-load-error-title = Филм није учитан
message-dialog-root-movie-load-error-description = Није могуће отворити ни преузети овај филм.
