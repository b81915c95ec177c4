package {
public dynamic class RangeError extends Error {
    public function RangeError(message:* = "", id:* = 0) {
        super(message, id);
        this.name = "RangeError";
    }
    RangeError.prototype.name = "RangeError";
    public static const length:int = 1;
}
}
