// Stack traces of error objects in a movie of SWF version 21: the error's
// text, then the methods that ran when it was made, innermost first.
class StackTrace {
    var trace:String;

    static function inner():String return new flash.errors.TypeError("deep").getStackTrace();

    static function middle():String return inner();

    function new() {
        trace = middle();
    }

    static function recurse(n:Int):String return n == 0 ? inner() : recurse(n - 1);

    static function main() {
        Out.line(middle());
        Out.line(new StackTrace().trace);
        var lines = recurse(100).split("\n");
        Out.line(lines.length + " " + lines[1] + " " + lines[64]);
        try {
            var o:Dynamic = null;
            o.x = 1;
        } catch (e:flash.errors.Error) {
            Out.line(e.getStackTrace().split("\n").length + " " + e.getStackTrace().split("\n")[1]);
        }
    }
}
