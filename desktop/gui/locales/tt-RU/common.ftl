language-name = Татар
start = Башларга
save = Саклау
cancel = Баш тарту
remove = Бетерү
enable = Кабызу
disable = Сүндерү
