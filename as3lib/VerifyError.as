package {
public dynamic class VerifyError extends Error {
    public function VerifyError(message:* = "", id:* = 0) {
        super(message, id);
        this.name = "VerifyError";
    }
    VerifyError.prototype.name = "VerifyError";
    public static const length:int = 1;
}
}
