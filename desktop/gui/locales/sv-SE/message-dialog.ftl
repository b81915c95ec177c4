message-dialog-root-movie-load-error-title = Filmen kunde inte läsas in
message-dialog-root-movie-load-error-description = Det gick inte att öppna eller ladda ned den här filmen.
