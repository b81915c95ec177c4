// every Array method (sorting apart) and call/apply
function trace(s) { console.log(String(s)); }
var a = [1, 2, 3];
trace(a.push(4, 5));
trace(a);
trace(a.pop());
trace(a.shift());
trace(a.unshift(0, 1));
trace(a.join("-"));
trace(a.slice(1, 3));
trace(a.slice(-2));
trace(a.splice(1, 2, "x", "y", "z"));
trace(a);
trace(a.concat([6, 7], 8));
trace(a.reverse());
trace(a.toString());
trace(a.length);
a.length = 2;
trace(a);
var nested = [[1, 2], [3, [4, 5]]];
trace(nested.join("|"));
function total() {
    var t = 0;
    for (var i = 0; i < arguments.length; i++) t = t + arguments[i];
    return t + this.base;
}
var holder = { base: 100 };
trace(total.apply(holder, [1, 2, 3]));
trace(total.call(holder, 4, 5));
var push = Array.prototype.push;
var like = { length: 0 };
push.call(like, "p", "q");
trace(like.length + " " + like[0] + like[1]);
trace(Array.prototype.join.call(like, "+"));
var made = new Array(3);
trace(made.length);
var made2 = new Array(3, 4);
trace(made2);
