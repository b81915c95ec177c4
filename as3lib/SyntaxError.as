package {
public dynamic class SyntaxError extends Error {
    public function SyntaxError(message:* = "", id:* = 0) {
        super(message, id);
        this.name = "SyntaxError";
    }
    SyntaxError.prototype.name = "SyntaxError";
    public static const length:int = 1;
}
}
