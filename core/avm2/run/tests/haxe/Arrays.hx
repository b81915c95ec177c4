// Array building, sorting, slicing and searching, and printing of nested
// arrays: node runs the JavaScript build for the expected text.
class Arrays {
    static function main() {
        var a = [5, 3, 9, 1, 7];
        a.push(4);
        Out.line("a " + a.join(",") + " len " + a.length);
        a.sort(function(x, y) return x - y);
        Out.line("sorted " + a.join(","));
        a.reverse();
        Out.line("reversed " + a.join(","));
        Out.line("pop " + a.pop() + " shift " + a.shift() + " " + a.join(","));
        a.unshift(0);
        a.insert(2, 42);
        Out.line("insert " + a.join(","));
        Out.line("slice " + a.slice(1, 3).join(",") + " splice " + a.splice(1, 2).join(",") + " rest " + a.join(","));
        Out.line("index " + a.indexOf(7) + " " + a.indexOf(100) + " remove " + a.remove(7) + " " + a.join(","));
        var b = a.concat([10, 11]);
        Out.line("concat " + b.join(",") + " copy " + b.copy().length);
        var m = b.map(function(x) return x * 2);
        var f = b.filter(function(x) return x % 2 == 0);
        Out.line("map " + m.join(",") + " filter " + f.join(","));
        var words = ["pear", "apple", "fig"];
        words.sort(function(x, y) return x < y ? -1 : (x > y ? 1 : 0));
        Out.line("words " + words.join(" "));
        var sum = 0;
        for (x in b) sum += x;
        Out.line("sum " + sum);
        var grid = [for (i in 0...3) [for (j in 0...3) i * j]];
        Out.line("grid " + grid[2].join(",") + " " + grid.length);
    }
}
