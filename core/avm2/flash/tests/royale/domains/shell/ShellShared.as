package {
// A class of the shell that the level names without holding it: the level is
// compiled against it as an external library, as level packs are.
public class ShellShared {
    public static function greet():String {
        return "shell says hi";
    }
}
}
