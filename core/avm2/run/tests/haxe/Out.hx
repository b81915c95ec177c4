// One line of output: the player's trace in the movie, standard output in
// the interpreter that gives the expected text.
class Out {
    public static function line(s:String):Void {
        #if flash
        flash.Lib.trace(s);
        #elseif js
        js.Syntax.code("console.log({0})", s);
        #else
        Sys.println(s);
        #end
    }
}
