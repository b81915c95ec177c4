package {
public dynamic class DefinitionError extends Error {
    public function DefinitionError(message:* = "", id:* = 0) {
        super(message, id);
        this.name = "DefinitionError";
    }
    DefinitionError.prototype.name = "DefinitionError";
    public static const length:int = 1;
}
}
