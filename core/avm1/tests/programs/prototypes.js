// prototype chains: inherited reads, shadowing, delete revealing the
// inherited value, instanceof, isPrototypeOf, hasOwnProperty, __proto__
function trace(s) { console.log(String(s)); }
function Animal(name) { this.name = name; }
Animal.prototype.legs = 4;
Animal.prototype.describe = function () { return this.name + " has " + this.legs + " legs"; };
function Bird(name) { this.name = name; }
Bird.prototype = new Animal("proto");
Bird.prototype.legs = 2;
var b = new Bird("tweety");
var a = new Animal("rex");
trace(a.describe());
trace(b.describe());
b.legs = 1;
trace(b.describe());
delete b.legs;
trace(b.describe());
trace(b instanceof Bird);
trace(b instanceof Animal);
trace(a instanceof Bird);
trace(Animal.prototype.isPrototypeOf(b));
trace(Bird.prototype.isPrototypeOf(a));
trace(b.hasOwnProperty("name"));
trace(b.hasOwnProperty("legs"));
var plain = {};
plain.__proto__ = a;
trace(plain.describe());
trace(plain instanceof Animal);
Animal.prototype.legs = 6;
trace(a.describe());
trace(b.describe());
