message-dialog-root-movie-load-error-title = Фильмны йөкләп булмады
message-dialog-root-movie-load-error-description = Бу фильмны ачып яки йөкләп алып булмады.
