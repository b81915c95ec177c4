network-access-dialog-title = ขอสิทธิ์เข้าถึงเครือข่าย
network-access-dialog-port = (พอร์ต { $port })
network-access-dialog-allow = อนุญาต
