console.log(5 & 3); console.log(5 | 3); console.log(5 ^ 3); console.log(~5);
console.log(1 << 31); console.log(1 << 32); console.log(-16 >> 2); console.log(-16 >> 33);
console.log(7 % 3); console.log(-7 % 3); console.log(7 % -3);
console.log(2147483647 + 1); console.log((2147483647 + 1) | 0); console.log(4294967296 | 0);
console.log(123456789 * 1000); console.log(0x7fffffff * 2); console.log(-2147483648 - 1);
console.log(17 / 1); console.log(100 - 250); console.log(3 * -7);
var s = 0; for (var k = 1; k <= 100; k++) { s = (s * 31 + k) | 0; } console.log(s);
