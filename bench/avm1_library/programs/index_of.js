var c = 0;
var p = text.indexOf("qz");
while (p != -1) { c = c + 1; p = text.indexOf("qz", p + 1); }
result = c;
