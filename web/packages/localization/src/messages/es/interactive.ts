/** Texts of interactive answers. */
export default {
  "viewer.interactive.tooLarge": "Esta respuesta interactiva supera el tamaño admitido.",
  "viewer.interactive.numberBetween": "Introduce un número de {min} a {max}.",
  "viewer.interactive.numberAtLeast": "Introduce un número de al menos {min}.",
  "viewer.interactive.numberUpTo": "Introduce un número de hasta {max}.",
  "viewer.interactive.number": "Introduce un número.",
  "viewer.interactive.value": "Valor",
  "viewer.interactive.calculationFailed":
    "Este resultado no se puede calcular con estos valores. Prueba a ajustar los datos.",
} as const;
