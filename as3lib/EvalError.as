package {
public dynamic class EvalError extends Error {
    public function EvalError(message:* = "", id:* = 0) {
        super(message, id);
        this.name = "EvalError";
    }
    EvalError.prototype.name = "EvalError";
    public static const length:int = 1;
}
}
