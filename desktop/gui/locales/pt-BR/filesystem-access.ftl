filesystem-access-dialog-title = Solicitação de acesso a arquivos
filesystem-access-dialog-message = O filme atual está tentando ler o arquivo a seguir. Deseja permitir?
filesystem-access-dialog-allow-remember-message = Não perguntar de novo sobre arquivos da pasta a seguir durante esta sessão:
filesystem-access-dialog-allow-remember = Permitir e lembrar
filesystem-access-dialog-allow = Permitir
