package {
public dynamic class ArgumentError extends Error {
    public function ArgumentError(message:* = "", id:* = 0) {
        super(message, id);
        this.name = "ArgumentError";
    }
    ArgumentError.prototype.name = "ArgumentError";
    public static const length:int = 1;
}
}
