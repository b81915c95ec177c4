filesystem-access-dialog-title = Файлларга керү сорала
filesystem-access-dialog-message = Хәзерге фильм түбәндәге файлны укырга тырыша. Рөхсәт итәсезме?
filesystem-access-dialog-allow-remember-message = Бу сеанс беткәнче түбәндәге папкадагы файллар турында башка сорамаска:
filesystem-access-dialog-allow-remember = Рөхсәт итү һәм истә калдыру
filesystem-access-dialog-allow = Рөхсәт итү
