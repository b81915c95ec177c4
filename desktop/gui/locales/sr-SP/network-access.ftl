network-access-dialog-title = Захтев за приступ мрежи
network-access-dialog-message = Тренутни филм покушава да се повеже са следећим сервером. Желите ли да то дозволите?
network-access-dialog-port = (порт { $port })
network-access-dialog-allow = Дозволи
