package {
public dynamic class SecurityError extends Error {
    public function SecurityError(message:* = "", id:* = 0) {
        super(message, id);
        this.name = "SecurityError";
    }
    SecurityError.prototype.name = "SecurityError";
    public static const length:int = 1;
}
}
