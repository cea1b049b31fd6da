/** Texts of interactive tools and answers. */
export default {
  "viewer.interactive.tooLarge": "Esta respuesta interactiva supera el tamaño admitido.",
  "viewer.interactive.numberBetween": "Introduce un número de {min} a {max}.",
  "viewer.interactive.numberAtLeast": "Introduce un número de al menos {min}.",
  "viewer.interactive.numberUpTo": "Introduce un número de hasta {max}.",
  "viewer.interactive.number": "Introduce un número.",
  "viewer.interactive.value": "Valor",
  "viewer.interactive.calculationFailed":
    "Este resultado no se puede calcular con estos valores. Prueba a ajustar los datos.",
  "tool.state.unavailable": "La app no está disponible.",
  "tool.state.sourceConflict": "Abre la versión actual de la app para editar sus datos guardados.",
  "tool.state.invalid": "La app envió una solicitud de guardado no válida.",
  "tool.state.reload": "Vuelve a cargar la versión guardada antes de hacer más cambios.",
  "tool.state.conflict":
    "Esta app se cambió en otro dispositivo. Vuelve a cargar la versión guardada antes de hacer más cambios.",
  "tool.state.saveFailed": "No se pudieron guardar tus cambios. Mantén esta app abierta e inténtalo de nuevo.",
  "viewer.interactive.openFailed": "No se pudo abrir esta respuesta interactiva",
  "viewer.interactive.openFailedDetail": "Inténtalo de nuevo o vuelve a pedir la respuesta.",
  "viewer.interactive.readExplanation": "Leer la explicación",
  "viewer.interactive.unkept": "Los cambios se quedan en esta respuesta hasta que la guardes.",
  "viewer.interactive.keep": "Guardar en la Biblioteca",
  "viewer.interactive.keeping": "Guardando…",
  "viewer.interactive.kept": "Guardada en la Biblioteca. Ábrela allí para editar los valores guardados.",
  "viewer.interactive.openInLibrary": "Abrir en la Biblioteca",
  "viewer.interactive.keepFailed": "No se pudo guardar esta respuesta. Inténtalo de nuevo.",
  "tool.surface.openFailed": "No se pudo abrir esta app.",
} as const;
