filesystem-access-dialog-title = Pedido de acesso a ficheiros
filesystem-access-dialog-message = O filme atual está a tentar ler o ficheiro seguinte. Pretende permitir?
filesystem-access-dialog-allow-remember-message = Não voltar a perguntar sobre ficheiros da pasta seguinte durante esta sessão:
filesystem-access-dialog-allow-remember = Permitir e lembrar
filesystem-access-dialog-allow = Permitir
