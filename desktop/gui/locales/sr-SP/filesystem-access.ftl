filesystem-access-dialog-title = Захтев за приступ датотекама
filesystem-access-dialog-message = Тренутни филм покушава да прочита следећу датотеку. Желите ли да то дозволите?
filesystem-access-dialog-allow-remember-message = Не питај поново за датотеке из следеће фасцикле до краја ове сесије:
filesystem-access-dialog-allow-remember = Дозволи и запамти
filesystem-access-dialog-allow = Дозволи
