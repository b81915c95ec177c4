package {
public dynamic class ReferenceError extends Error {
    public function ReferenceError(message:* = "", id:* = 0) {
        super(message, id);
        this.name = "ReferenceError";
    }
    ReferenceError.prototype.name = "ReferenceError";
    public static const length:int = 1;
}
}
